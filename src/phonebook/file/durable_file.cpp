// SPDX-License-Identifier: MIT
#include "phonebook/file/durable_file.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>

namespace telvox {

// Loops because write may accept fewer bytes than asked; an EINTR is retried, and any other
// failure returns its errno at once, leaving the bytes already written in the file.
int WriteAll(int fd, std::string_view content)
{
    size_t done = 0;
    while (done < content.size()) {
        const ssize_t written = ::write(fd, content.data() + done, content.size() - done);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        done += static_cast<size_t>(written);
    }
    return 0;
}

int RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to)
{
    // With RENAME_NOREPLACE the call fails with EEXIST when `to` exists, so an existing file is
    // never replaced.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // These three codes mean the call or flag is not supported here; any other error, EEXIST among
    // them, is returned as it is.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
    // A file system without the flag: a hard link refuses an existing name too.
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno;
    ::unlink(from.c_str());
    return 0;
}

// Failures to open or sync the folder are silent: the caller cannot tell whether the names reached
// the disk.
void SyncDirectory(const std::filesystem::path& dir)
{
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

int CopyNoReplace(const std::filesystem::path& from, const std::filesystem::path& to, const std::filesystem::path& temp)
{
    const int in = ::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (in < 0)
        return errno;
    FdCloser closeIn(in);
    struct stat info
    {};
    if (::fstat(in, &info) != 0)
        return errno;
    // Only a regular file is copied; anything else returns EINVAL before `temp` is created.
    if (!S_ISREG(info.st_mode))
        return EINVAL;
    // The copy takes the source's permission bits; O_TRUNC empties a leftover `temp` from an
    // earlier failed copy.
    const int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, info.st_mode & 07777);
    if (out < 0)
        return errno;
    int error = 0;
    std::string chunk(size_t{1} << 16, '\0');
    for (;;) {
        const ssize_t got = ::read(in, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = errno;
            break;
        }
        if (got == 0)
            break;
        error = WriteAll(out, std::string_view(chunk).substr(0, static_cast<size_t>(got)));
        if (error != 0)
            break;
    }
    // The data is synced before the rename, so `to` never names a partial copy; a close error
    // counts only when nothing failed before it.
    if (error == 0 && ::fsync(out) != 0)
        error = errno;
    if (::close(out) != 0 && error == 0)
        error = errno;
    if (error == 0)
        error = RenameNoReplace(temp, to);
    // On any failure `temp` is removed and `to` is not created.
    if (error != 0)
        ::unlink(temp.c_str());
    return error;
}

} // namespace telvox
