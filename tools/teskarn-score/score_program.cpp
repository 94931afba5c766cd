#include "score_program.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include "data/paths.h"
#include "host/desktop.h"
#include "host/file_io.h"
#include "host/host.h"
#include "host/sjis.h"
#include "host/system_info.h"
#include "host/user_folders.h"

namespace {

std::string one_line(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\r' || c == '\n') {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// The folder named by a --data that is not empty.
bool given_data_folder(const std::string& data, std::string& folder, std::string& error) {
    const host::PathKind kind = host::path_kind(data.c_str());
    if (kind == host::PathKind::missing) {
        error = "cannot open " + data + ": " + std::generic_category().message(ENOENT);
        return false;
    }
    if (kind == host::PathKind::folder) {
        folder = ends_with_separator(data) ? data : data + host::kPathSeparator;
        return true;
    }
    folder = folder_of(data);
    if (data.substr(folder.size()) != kArchiveName) {
        error =
            "--data must name a file called data.le7 or the folder holding it, not '" + data + "'";
        return false;
    }
    return true;
}

// The archive in `folder` is a file the program can open.
bool archive_usable(const std::string& folder, std::string& error) {
    // The program refuses an archive path the system cannot open; say so here, before a
    // window is made, rather than in a dialog.
    if (!data_path_fits((folder + kArchiveName).c_str())) {
        error = "the data folder path is longer than " +
                std::to_string(kMaxPath - 1 - std::strlen(kArchiveName)) + " " +
                host::kPathLengthUnit + ": " + folder;
        return false;
    }
    const std::string archive = folder + kArchiveName;
    const host::PathKind kind = host::path_kind(archive.c_str());
    if (kind == host::PathKind::missing) {
        error = "cannot open " + archive + ": " + std::generic_category().message(ENOENT) +
                " (give its path with --data)";
        return false;
    }
    if (kind != host::PathKind::file) {
        error = archive + " is not a file";
        return false;
    }
    return true;
}

}  // namespace

// Paths are tested with the host's file calls, which take them in the system's code page as the
// program opens them.
bool data_folder(const std::string& data, std::string& folder, std::string& error) {
    if (data.empty()) {
        folder = folder_of(host::executable_path());
    } else if (!given_data_folder(data, folder, error)) {
        return false;
    }
    return archive_usable(folder, error);
}

int FirstDialog::answer(const host::DialogRequest& request) {
    if (text_.empty()) text_ = one_line(host::message_to_utf8(request.text));
    return host::IDOK;
}

bool ScoreProgram::start(const std::string& data, std::string& error) {
    std::string folder;
    if (!data_folder(data, folder, error)) return false;
    archive_ = folder + kArchiveName;

    host::DesktopOptions desktop;
    desktop.offscreen_fallback = true;
    desktop.hooks.dialog = [this](const host::DialogRequest& r) { return first_dialog_.answer(r); };
    host::DesktopStart started = host::create_desktop_backend(desktop);
    remark_ = started.remark;
    if (!started.backend) {
        error = started.error;
        return false;
    }
    backend_ = std::move(started.backend);
    scene_.emplace(*backend_);
    // The folder is given as a file in it, as the program gives its own path.
    const SceneFailure failure = scene_->start(archive_.c_str());
    switch (failure) {
        case SceneFailure::none:
            return true;
        case SceneFailure::data_out_of_memory:
            error = "out of memory while loading " + archive_;
            return false;
        case SceneFailure::data: {
            std::string why = "damaged, of another version or not a data archive";
            // The program's own words, as its message box would have shown them.
            if (!first_dialog_.text().empty()) why += " (" + first_dialog_.text() + ")";
            error = "cannot load " + archive_ + ": " + why;
            return false;
        }
        default:
            error = describe(failure);
            return false;
    }
}
