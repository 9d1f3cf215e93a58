// A decimal-comma locale for the tests of number reading and writing: German
// (de_DE.UTF-8), whose numbers read "0,01". The system's when it is
// installed; otherwise made by localedef from the system's locale sources
// into a scratch folder that the test programs of the build share (made once,
// by whichever test needs it first), which LOCPATH then names. Where
// localedef or the sources are not there, the reason the tests are skipped.
#pragma once

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

extern char** environ;

namespace ivale::testing {

struct CommaLocale {
    std::string name;         // for setlocale and LC_ALL; empty when there is none
    std::string skipReason;   // why there is none: localedef or the locale sources missing
    std::string failure;      // why there is none although both are there
};

namespace commalocale {

inline bool hasDecimalComma(const char* name) {
    const locale_t l = newlocale(LC_ALL_MASK, name, locale_t(0));
    if (l == locale_t(0)) return false;
    const bool comma = std::strcmp(nl_langinfo_l(RADIXCHAR, l), ",") == 0;
    freelocale(l);
    return comma;
}

inline std::string onPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path && *path ? path : "/usr/bin:/bin:/usr/sbin:/sbin";
    for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string candidate = dirs.substr(start, end - start) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    for (const char* dir : {"/usr/bin/", "/usr/sbin/", "/bin/", "/sbin/"})
        if (::access((std::string(dir) + program).c_str(), X_OK) == 0) return std::string(dir) + program;
    return "";
}

// Runs localedef quietly; true when it wrote the locale (it exits 1 for
// warnings with the locale written).
inline bool runLocaledef(const std::string& localedef, const std::filesystem::path& out) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string output = out.string();
    char i[] = "-i", source[] = "de_DE", f[] = "-f", charmap[] = "UTF-8";
    char* argv[] = {const_cast<char*>(localedef.c_str()), i, source, f, charmap, output.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, localedef.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::error_code ec;
    return WIFEXITED(status) && WEXITSTATUS(status) <= 1 && std::filesystem::exists(out / "LC_NUMERIC", ec);
}

}  // namespace commalocale

inline CommaLocale commaLocale() {
    namespace fs = std::filesystem;
    const char* name = "de_DE.UTF-8";
    if (commalocale::hasDecimalComma(name)) return {name, ""};
    const fs::path folder = fs::path(IVALE_TEST_SCRATCH_DIR) / "locales";
    std::error_code ec;
    if (!fs::exists(folder / name / "LC_NUMERIC", ec)) {
        const std::string localedef = commalocale::onPath("localedef");
        if (localedef.empty()) return {"", "localedef is not installed: no decimal-comma locale to test with"};
        for (const char* source : {"/usr/share/i18n/locales/de_DE", "/usr/share/i18n/charmaps/UTF-8.gz"})
            if (!fs::exists(source, ec) && !fs::exists(fs::path(source).replace_extension(""), ec))
                return {"", std::string("the locale sources are not installed (no ") + source +
                                "): no decimal-comma locale to test with"};
        // Made beside its place and moved there whole, so that test programs
        // running at once never see half a locale.
        const fs::path making = folder / ("making." + std::to_string(::getpid()));
        fs::create_directories(making, ec);
        if (!commalocale::runLocaledef(localedef, making / name)) {
            fs::remove_all(making, ec);
            return {"", "", "localedef could not make " + std::string(name) + " in " + folder.string()};
        }
        fs::rename(making / name, folder / name, ec);   // another test may have made it meanwhile
        fs::remove_all(making, ec);
    }
    ::setenv("LOCPATH", folder.c_str(), 1);
    if (!commalocale::hasDecimalComma(name))
        return {"", "", std::string(name) + " made in " + folder.string() + " has no decimal comma"};
    return {name, ""};
}

}  // namespace ivale::testing
