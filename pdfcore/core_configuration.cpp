#include "pdfcore/core_configuration.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>

#include <GlobalParams.h>
#include <goo/GooString.h>

#include "pdfcore/core_diagnostics.h"
#include "pdfcore/resource_file.h"
#include "platform/file_replacement.h"
#include "platform/program_directory.h"

namespace quillmark {

namespace fs = std::filesystem;

namespace {

// The data directory handed to the core: the resolved files as links, laid out the way the core
// reads its own data. Building it means creating many links, so a directory whose plan has not
// changed since the last open is used again; it is removed when the plan changes and at exit.
struct DataPlan {
    std::string glyphNames;                                  // nameToUnicode/names
    std::vector<std::pair<std::string, std::string>> links;  // relative path -> target
    std::set<std::string> directories;                       // relative directories to create
    bool operator==(const DataPlan&) const = default;
};

struct DataDirectory {
    std::string path;
    std::optional<DataPlan> plan;
    ~DataDirectory() { remove(); }
    void remove() {
        if (!path.empty()) {
            std::error_code ignored;
            fs::remove_all(path, ignored);
            path.clear();
        }
        plan.reset();
    }
};

// The installed configuration: what was read, and the data directory handed to the core.
struct InstalledConfiguration {
    std::optional<CoreConfigurationData> data;
    std::string sourceFile;
    DataDirectory dataDirectory;
};

InstalledConfiguration& installed() {
    static InstalledConfiguration instance;
    return instance;
}

std::string absolute(const std::string& path) {
    std::error_code error;
    fs::path full = fs::absolute(path, error);
    return error ? path : full.string();
}

bool isPlainName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

// The file names a lookup "directory joined with name" can find: the names in the directory
// itself and in every fallback directory of openResourceFile.
std::set<std::string> candidateNames(const std::string& directory) {
    std::set<std::string> names;
    std::vector<std::string> places{directory};
    if (!exeDirectory().empty()) {
        places.push_back(exeDirectory() + "Resource");
        places.push_back(exeDirectory() + "Resource/CMap");
    }
    const char* tmp = std::getenv("TMPDIR");
    places.push_back(std::string(tmp && *tmp ? tmp : "/tmp") + "/" + directory);
    for (const std::string& place : places) {
        std::error_code error;
        for (fs::directory_iterator it(place, error), end; !error && it != end; it.increment(error)) {
            if (!it->is_directory(error)) names.insert(it->path().filename().string());
        }
    }
    return names;
}

// Glyph-name tables: every file in order into one table; later files override earlier names as
// the core's own table does. Unicode values keep their low 16 bits.
std::string glyphNameTable(const CoreConfigurationData& data) {
    std::string table;
    for (const std::string& file : data.nameToUnicodeFiles) {
        FILE* in = openResourceFile(file, "r");
        if (!in) continue;
        char line[256];
        while (std::fgets(line, sizeof line, in)) {
            std::istringstream words(line);
            std::string hex, name;
            if (!(words >> hex >> name)) continue;
            unsigned long value = std::strtoul(hex.c_str(), nullptr, 16) & 0xFFFFu;
            char text[16];
            std::snprintf(text, sizeof text, "%04lx ", value);
            table += text + name + "\n";
        }
        std::fclose(in);
    }
    return table;
}

void planNamedFiles(DataPlan& plan, const std::map<std::string, std::string>& files, const std::string& at) {
    for (const auto& [name, file] : files) {
        if (!isPlainName(name)) continue;
        std::string resolved = resolveResourceFile(file);
        if (!resolved.empty()) plan.links.emplace_back(at + "/" + name, absolute(resolved));
    }
}

// One directory per collection holding every CMap name the collection's directory lines find,
// each resolved through the lines in order.
void planDirectoryLists(DataPlan& plan, const std::vector<std::pair<std::string, std::string>>& lists) {
    std::map<std::string, std::vector<std::string>> byCollection;
    for (const auto& [collection, directory] : lists) byCollection[collection].push_back(directory);
    for (const auto& [collection, directories] : byCollection) {
        if (!isPlainName(collection)) continue;
        std::string target = "cMap/" + collection;
        plan.directories.insert(target);
        std::set<std::string> names;
        for (const std::string& directory : directories) names.merge(candidateNames(directory));
        for (const std::string& name : names) {
            for (const std::string& directory : directories) {
                std::string resolved = resolveResourceFile(joinPath(directory, name));
                if (!resolved.empty()) {
                    plan.links.emplace_back(target + "/" + name, absolute(resolved));
                    break;
                }
            }
        }
    }
}

// Creates the directory of a plan; empty when it cannot.
std::string buildDataDirectory(const DataPlan& plan) {
    std::error_code error;
    fs::path base = fs::temp_directory_path(error);
    if (error) base = "/tmp";
    std::string pattern = (base / "quillmark-core-XXXXXX").string();
    if (!createPrivateFolder(pattern)) return {};
    fs::path root(pattern);
    for (const char* sub : {"nameToUnicode", "cidToUnicode", "unicodeMap", "cMap"}) {
        fs::create_directory(root / sub, error);
    }
    for (const std::string& directory : plan.directories) fs::create_directories(root / directory, error);
    std::ofstream(root / "nameToUnicode" / "names", std::ios::binary) << plan.glyphNames;
    for (const auto& [at, target] : plan.links) fs::create_symlink(target, root / at, error);
    return pattern;
}

// The collection name under which the ToUnicode CMap directories are handed to the core.
constexpr const char* kToUnicodeCollection = "ToUnicode";

void registerFontFiles(const CoreConfigurationData& data) {
    std::set<std::string> fontNames;
    for (const std::string& directory : data.fontDirs) {
        for (const std::string& name : candidateNames(directory)) {
            fs::path path(name);
            std::string extension = path.extension().string();
            if (extension == ".pfa" || extension == ".pfb" || extension == ".ttf") fontNames.insert(path.stem().string());
        }
    }
    for (const std::string& font : fontNames) {
        for (const std::string& directory : data.fontDirs) {
            std::string found;
            for (const char* extension : {".pfa", ".pfb", ".ttf"}) {
                found = resolveResourceFile(joinPath(directory, font + extension));
                if (!found.empty()) break;
            }
            if (!found.empty()) {
                GooString name(font);
                GooString path(absolute(found));
                globalParams->addFontFile(&name, &path);
                break;
            }
        }
    }
}

// The configuration file: the first candidate that opens.
std::optional<std::string> findConfigurationFile(CoreConfigurationData& data) {
    std::vector<std::string> candidates{"config.lst"};
    const char* home = std::getenv("HOME");
    candidates.push_back(absolute(joinPath(home ? home : ".", "pdfrc")));
    const std::string& program = exeDirectory();
    candidates.push_back(program.empty() || program.size() >= 512 ? std::string("pdfrc") : program + "pdfrc");
    for (const std::string& candidate : candidates) {
        std::string resolved;
        if (FILE* file = openResourceFile(candidate, "r", &resolved)) {
            readConfigurationFile(data, file);
            std::fclose(file);
            return resolved;
        }
    }
    return std::nullopt;
}

}  // namespace

void createCoreConfiguration() {
    discardCoreDiagnostics();
    destroyCoreConfiguration();

    CoreConfigurationData data;
    installed().sourceFile = findConfigurationFile(data).value_or("");

    DataPlan plan;
    plan.glyphNames = glyphNameTable(data);
    planNamedFiles(plan, data.cidToUnicode, "cidToUnicode");
    planNamedFiles(plan, data.unicodeMaps, "unicodeMap");
    planDirectoryLists(plan, data.cMapDirs);
    std::vector<std::pair<std::string, std::string>> toUnicode;
    for (const std::string& dir : data.toUnicodeDirs) toUnicode.emplace_back(kToUnicodeCollection, dir);
    planDirectoryLists(plan, toUnicode);

    DataDirectory& directory = installed().dataDirectory;
    if (!directory.plan || !(*directory.plan == plan) || !fs::is_directory(directory.path)) {
        directory.remove();
        directory.path = buildDataDirectory(plan);
        if (!directory.path.empty()) directory.plan = std::move(plan);
    }
    // With a data directory of its own the core never falls back to the system's data files, so
    // only what the configuration names takes effect.
    globalParams = std::make_unique<GlobalParams>(directory.path.empty() ? "/nonexistent" : directory.path.c_str());
    registerFontFiles(data);
    installed().data = std::move(data);
}

void destroyCoreConfiguration() {
    globalParams.reset();
    installed().data.reset();
    installed().sourceFile.clear();
}

const CoreConfigurationData* activeCoreConfiguration() {
    return installed().data ? &*installed().data : nullptr;
}

const std::string& activeConfigurationFile() { return installed().sourceFile; }

}  // namespace quillmark
