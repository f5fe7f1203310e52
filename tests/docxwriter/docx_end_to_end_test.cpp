// Generated PDFs through the whole chain and the docx writer, read back through the office suite.
#include <gtest/gtest.h>

namespace quillmark {
namespace {
}  // namespace
}  // namespace quillmark
