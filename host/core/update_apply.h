// Update apply without the OS: where the updates live, checking and unpacking the package,
// finding the program in it, the copy batch for Windows and the in-process copy with a backup
// for Linux. The backends start the processes.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "host/core/zip_archive.h"

namespace halvo::host {

// "<LOCALAPPDATA>/HalvoSpace/updates/", else "<user temp>/HalvoSpaceUpdates/", ending in a
// separator; empty when neither per-user folder is known (nothing is written then).
std::string UpdatesRoot(const std::string& localAppData, const std::string& userTemp);

// A file name without folders, "..", colons or quotes: what may follow the program folder.
bool IsPlainFileName(const std::string& name);

// Whether a file's SHA-256 is the expected one (64 hex digits, any case).
bool DigestMatches(const std::string& path, const std::string& expectedHex);

// The staging folder itself when it holds `exe` directly, else the first sub-folder that does
// (one level only); empty when none.
std::string FindExtractedAppFolder(const std::string& staging, const std::string& exe);

// Removes everything inside the folder, not the folder; links are removed, never entered.
void DeleteDirectoryTree(const std::string& folder);

// The copy batch. It takes nothing from its command line: the folders come in the environment
// variables HALVO_UPDATE_SRC, HALVO_UPDATE_DST, HALVO_UPDATE_BACKUP and HALVO_UPDATE_EXE and
// are only ever expanded inside quotes with delayed expansion off, so '%', '&', '^' or '!' in
// a path are plain characters. It backs up the program folder, copies without deleting what
// the package lacks, retries once, restores the backup when the copy still fails, starts the
// program and deletes itself.
const std::string& UpdateBatchText();
inline constexpr const char* kUpdateBatchName = "apply_update.bat";

struct UpdatePrepared {
  bool ok = false;
  std::string source;  // the folder holding the new program
  std::string error;
};

// Checks the package against its digest (on the bytes it then unpacks), empties and refills
// the staging folder of `root`, and finds `exe` in it. `cancel` ends it early.
UpdatePrepared PrepareUpdate(const std::string& zip, const std::string& exe, const std::string& sha256,
                             const std::string& root, const std::atomic<bool>* cancel = nullptr,
                             const ZipLimits& limits = {});

// Copies every file of `source` over `destination`, keeping files the source lacks. Each file
// that is replaced is saved under `backup` first; when any copy fails, the saved files are put
// back and new ones removed, so the destination is either updated or as it was.
bool CopyTreeWithBackup(const std::string& source, const std::string& destination, const std::string& backup);

// Runs `work` on its own thread while the calling (UI) thread keeps `pump`ing its messages; the
// work is asked to stop once `limit` has passed and answers false when it stopped early. Returns
// the work's answer (false when it threw): work past its point of no return finishes and
// reports what it did. A call made while another one waits (from a message the pump dispatched)
// answers false at once, so two updates never share the staging folder.
bool RunBounded(const std::function<bool(const std::atomic<bool>& cancel)>& work,
                std::chrono::milliseconds limit, const std::function<void()>& pump);

}  // namespace halvo::host
