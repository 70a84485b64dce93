// SPDX-License-Identifier: GPL-3.0-or-later
// Holds every source folder to the one-way include order, keeps Qt out of the core and the
// operating system's headers in src/platform and the Win32 view, keeps each folder's code in the namespace
// named after the folder and, given the link lists the build wrote, each target's links to
// what its files include (PUBLIC: what its headers include). Prints every offending
// file:line and fails when there is one.
//
//   include_direction <src folder> [<link list>]
//   link list lines: <folder> public|private <folder>...

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Folders = std::set<std::string>;

/// What each folder may include besides itself: ui, win32 -> layout -> app; cli -> app;
/// app -> compare -> exportlist; app -> newsource; newsource, exportfile -> workbook | importfile |
/// stlsource | exportlist -> alarmline -> model -> platform -> text.
const std::map<std::string, Folders>& allowed() {
    static const std::map<std::string, Folders> table = [] {
        std::map<std::string, Folders> t;
        t["text"] = {};
        t["platform"] = {"text"};
        t["model"] = {"platform", "text"};
        t["alarmline"] = {"model", "platform", "text"};
        t["stlsource"] = {"alarmline", "model", "platform", "text"};
        // The formats of the alarm lines stand side by side: neither includes the other.
        t["importfile"] = {"alarmline", "model", "platform", "text"};
        t["workbook"] = {"alarmline", "model", "platform", "text"};
        t["exportlist"] = {"alarmline", "model", "platform", "text"};
        const Folders readers = {"workbook",  "importfile", "stlsource", "exportlist",
                                 "alarmline", "model",      "platform",  "text"};
        t["newsource"] = readers;
        // The export window reads a list, text or sheet: the two formats meet here.
        t["exportfile"] = readers;
        // The comparison takes the panel's list as it was read.
        t["compare"] = readers;
        Folders core = readers;
        core.insert({"newsource", "exportfile", "compare"});
        t["app"] = core;
        core.insert("app");
        t["cli"] = core;
        t["layout"] = core;
        core.insert("layout");
        t["ui"] = core;
        t["win32"] = core;
        core.insert({"ui", "win32"});
        t["velkamorin"] = core;
        return t;
    }();
    return table;
}

bool withQt(const std::string& folder) { return folder == "ui" || folder == "velkamorin"; }

/// The one folder that includes the operating system's headers; the Win32 view has the
/// Windows API through it (platform/winapi.h).
bool withSystem(const std::string& folder) { return folder == "platform"; }

/// The operating system's own headers, which only those folders include.
bool systemHeader(const std::string& path) {
    static const std::set<std::string> names = {
        "unistd.h", "fcntl.h", "dlfcn.h", "windows.h",  "shellapi.h", "io.h",     "signal.h",   "malloc.h",
        "direct.h", "pwd.h",   "grp.h",   "commctrl.h", "commdlg.h",  "shlobj.h", "windowsx.h", "shobjidl.h"};
    return names.count(path) != 0 || path.rfind("sys/", 0) == 0;
}

struct Check {
    int faults = 0;
    void fault(const std::string& where, const std::string& what) {
        std::cout << where << ": " << what << '\n';
        ++faults;
    }
};

struct Uses {
    Folders all;                                    ///< folders any file includes
    Folders headers;                                ///< folders the headers include
    std::map<std::string, std::string> firstPlace;  ///< folder -> file:line of one include
};

Uses scanFolder(const fs::path& root, const std::string& folder, Check& check) {
    static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]*)[>"])");
    static const std::regex topNamespace(R"(^namespace\s+([A-Za-z_][A-Za-z0-9_:]*)\s*\{)");  // not an alias
    const auto& rules = allowed();
    const Folders& may = rules.at(folder);
    Uses uses;
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(root / folder)) {
        const auto ext = e.path().extension();
        if (e.is_regular_file() && (ext == ".h" || ext == ".cpp")) files.push_back(e.path());
    }
    for (const auto& file : files) {
        const bool header = file.extension() == ".h";
        const std::string name = fs::relative(file, root.parent_path()).generic_string();
        std::ifstream in(file);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            const std::string where = name + ":" + std::to_string(number);
            std::smatch m;
            if (std::regex_search(line, m, topNamespace)) {
                const std::string ns = m[1];
                if (ns != folder && ns.rfind(folder + "::", 0) != 0)
                    check.fault(where, "namespace " + ns + " in folder " + folder);
                continue;
            }
            if (!std::regex_search(line, m, include)) continue;
            const std::string path = m[2];
            if (path.find("..") != std::string::npos) {
                check.fault(where, "include by a relative path: " + path);
                continue;
            }
            if (m[1] == "<" && systemHeader(path) && !withSystem(folder)) {
                check.fault(where, "system header outside src/platform: " + path);
                continue;
            }
            if (!path.empty() && path[0] == 'Q' && !withQt(folder)) {
                check.fault(where, "Qt header in the core: " + path);
                continue;
            }
            const auto slash = path.find('/');
            if (m[1] != "\"" || slash == std::string::npos) continue;
            const std::string target = path.substr(0, slash);
            if (!rules.count(target)) continue;  // not a project folder
            if (target == folder) continue;
            if (!may.count(target)) {
                check.fault(where, folder + " may not include " + target + ": " + path);
                continue;
            }
            uses.all.insert(target);
            if (header) uses.headers.insert(target);
            uses.firstPlace.emplace(target, where);
        }
    }
    return uses;
}

std::string join(const Folders& f) {
    std::string s;
    for (const auto& x : f) s += (s.empty() ? "" : " ") + x;
    return s.empty() ? "(nothing)" : s;
}

/// The build's links against the includes: every folder included is linked, nothing else;
/// PUBLIC exactly where a header includes it.
void compareLinks(const std::string& folder, const Uses& uses, const Folders& pub, const Folders& priv, Check& check) {
    const std::string where = "src/" + folder + "/CMakeLists.txt";
    Folders linked = pub;
    linked.insert(priv.begin(), priv.end());
    for (const auto& f : uses.all)
        if (!linked.count(f)) check.fault(uses.firstPlace.at(f), "includes " + f + ", but the target does not link it");
    for (const auto& f : linked)
        if (!uses.all.count(f)) check.fault(where, "links " + f + ", but no file of " + folder + " includes it");
    for (const auto& f : uses.headers)
        if (priv.count(f) && !pub.count(f))
            check.fault(where, "links " + f + " PRIVATE, but a header includes it (" + uses.firstPlace.at(f) + ")");
    for (const auto& f : pub)
        if (uses.all.count(f) && !uses.headers.count(f))
            check.fault(where, "links " + f + " PUBLIC, but only sources include it: PRIVATE (public: " +
                                   join(uses.headers) + ")");
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: include_direction <src folder> [<link list>]\n";
        return 2;
    }
    fs::path root = fs::absolute(argv[1]).lexically_normal();
    if (root.filename().empty()) root = root.parent_path();    // given with a trailing slash
    std::map<std::string, std::pair<Folders, Folders>> links;  // folder -> public, private
    if (argc == 3) {
        std::ifstream in(argv[2]);
        if (!in) {
            std::cerr << argv[2] << ": cannot read\n";
            return 2;
        }
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::string folder, kind, dep;
            if (!(words >> folder >> kind)) continue;
            auto& entry = links[folder];
            while (words >> dep) (kind == "public" ? entry.first : entry.second).insert(dep);
        }
    }
    Check check;
    int folders = 0;
    for (const auto& e : fs::directory_iterator(root)) {
        if (!e.is_directory()) continue;
        const std::string folder = e.path().filename().string();
        if (!allowed().count(folder)) {
            check.fault("src/" + folder, "a folder without a place in the include order");
            continue;
        }
        ++folders;
        const Uses uses = scanFolder(root, folder, check);
        const auto it = links.find(folder);
        if (it != links.end()) compareLinks(folder, uses, it->second.first, it->second.second, check);
    }
    if (folders == 0) check.fault(root.string(), "no source folder found");
    std::cout << folders << " folders checked, " << links.size() << " with their links; " << check.faults
              << " faults\n";
    return check.faults == 0 ? 0 : 1;
}
