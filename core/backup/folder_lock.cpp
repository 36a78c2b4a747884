#include "core/backup/folder_lock.h"

#include <QLockFile>

#include "core/files/qt_path.h"

namespace core::backup {

struct FolderLock::Impl {
    explicit Impl(const std::filesystem::path& path) : lock(files::ToQString(path)) {}
    QLockFile lock;
    bool locked = false;
};

FolderLock::FolderLock(const std::filesystem::path& path, int timeoutMs) : impl_(std::make_unique<Impl>(path)) {
    impl_->locked = impl_->lock.tryLock(timeoutMs);
}

FolderLock::~FolderLock() {
    if (impl_->locked) impl_->lock.unlock();
}

bool FolderLock::Locked() const { return impl_->locked; }

bool FolderLock::HeldElsewhere() const {
    return !impl_->locked && impl_->lock.error() == QLockFile::LockFailedError;
}

}  // namespace core::backup
