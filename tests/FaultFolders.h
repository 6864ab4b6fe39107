// Data folders on file systems that refuse writes, for fault tests: a folder made read-only (a
// read-only bind mount as root, permissions otherwise) and a tiny file system filled up (root
// only). ok() is false when the machine allows neither; the test then skips.
#pragma once
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

class ReadOnlyFolder {
public:
    // Makes `folder` (which must exist, with whatever files the test put there) read-only.
    explicit ReadOnlyFolder(std::string folder) : folder_(std::move(folder)) {
        if (::geteuid() == 0) {
            if (::mount(folder_.c_str(), folder_.c_str(), nullptr, MS_BIND, nullptr) != 0) return;
            mounted_ = true;
            ok_ = ::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
        } else {
            for (const auto& e : std::filesystem::directory_iterator(folder_)) ::chmod(e.path().c_str(), 0444);
            ok_ = ::chmod(folder_.c_str(), 0555) == 0;
            chmodded_ = true;
        }
    }
    ~ReadOnlyFolder() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
        if (chmodded_) {
            ::chmod(folder_.c_str(), 0755);
            for (const auto& e : std::filesystem::directory_iterator(folder_)) ::chmod(e.path().c_str(), 0644);
        }
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
    bool ok() const { return ok_; }

private:
    std::string folder_;
    bool ok_ = false, mounted_ = false, chmodded_ = false;
};

class FullFileSystem {
public:
    // Mounts a 64 KiB file system on `folder` (an empty folder).
    explicit FullFileSystem(std::string folder) : folder_(std::move(folder)) {
        mounted_ = ::geteuid() == 0 && ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=64k") == 0;
    }
    ~FullFileSystem() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    FullFileSystem(const FullFileSystem&) = delete;
    FullFileSystem& operator=(const FullFileSystem&) = delete;
    bool ok() const { return mounted_; }

    // Takes every byte left.
    void fill() const {
        int fd = ::open((folder_ + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        static const char block[4096] = {};
        while (fd >= 0 && ::write(fd, block, sizeof block) > 0) {
        }
        // Whatever is left is smaller than a block; take it byte by byte.
        while (fd >= 0 && ::write(fd, block, 1) == 1) {
        }
        if (fd >= 0) ::close(fd);
    }

private:
    std::string folder_;
    bool mounted_ = false;
};
