/*
 * Checks the sealing of secrets with a key file kept under the user's configuration folder. The
 * fixture points XDG_CONFIG_HOME at a temporary folder, so each test works with a key of its own
 * and leaves the real one alone. A sealed value opens only with the same key, while text without
 * the seal's prefix is returned as it is.
 */
#include "platform/secret_protection.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "tests/support/temp_dir.h"

namespace quillmark {
namespace {

class SecretProtection : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) saved_ = old;
        setenv("XDG_CONFIG_HOME", home_.path().c_str(), 1);
    }
    void TearDown() override {
        if (saved_) setenv("XDG_CONFIG_HOME", saved_->c_str(), 1);
        else unsetenv("XDG_CONFIG_HOME");
    }
    test::TempDir home_;
    // Empty when the variable was not set at all, in which case TearDown removes it rather than
    // setting it to an empty text.
    std::optional<std::string> saved_;
};

TEST_F(SecretProtection, RoundTripsWithoutShowingTheSecret) {
    const std::string secret = "s3cret p\u00e4ss";
    auto stored = protectSecret(secret);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(isProtectedSecret(*stored));
    EXPECT_EQ(stored->find("s3cret"), std::string::npos);
    EXPECT_NE(*protectSecret(secret), *stored) << "every sealing uses a fresh nonce";
    EXPECT_EQ(unprotectSecret(*stored), secret);

    struct stat info {};
    ASSERT_EQ(stat((home_.path() + "/quillmark/key").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(SecretProtection, PlainValuesAreReadAsTheyAreAndDamageGivesEmpty) {
    EXPECT_EQ(unprotectSecret("plain old password"), "plain old password");
    EXPECT_EQ(unprotectSecret(""), "");
    auto stored = protectSecret("x");
    ASSERT_TRUE(stored);
    std::string damaged = *stored;
    // The third character from the end lies before any base64 padding, and the choice between A
    // and B guarantees a real change.
    damaged[damaged.size() - 3] = damaged[damaged.size() - 3] == 'A' ? 'B' : 'A';
    EXPECT_EQ(unprotectSecret(damaged), "");
    EXPECT_EQ(unprotectSecret("qmsecret1:not base64 !!"), "");
}

TEST_F(SecretProtection, AnotherUsersKeyCannotOpenIt) {
    auto stored = protectSecret("mine");
    ASSERT_TRUE(stored);
    test::TempDir otherHome;
    setenv("XDG_CONFIG_HOME", otherHome.path().c_str(), 1);
    EXPECT_EQ(unprotectSecret(*stored), "");
}

}  // namespace
}  // namespace quillmark
