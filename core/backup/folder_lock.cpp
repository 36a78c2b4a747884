#include "core/backup/folder_lock.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLockFile>

#include "core/files/qt_path.h"

namespace core::backup {

namespace {

// A program killed between creating the lock file and writing its process id into it leaves an
// empty file, which QLockFile takes for stale only after half a minute. A live holder fills its
// file at once, so an empty one this old was abandoned.
constexpr qint64 kAbandonedAfterMs = 1000;

bool Abandoned(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && info.size() == 0 &&
           info.lastModified().msecsTo(QDateTime::currentDateTime()) > kAbandonedAfterMs;
}

}  // namespace

struct FolderLock::Impl {
    explicit Impl(const std::filesystem::path& path) : path(files::ToQString(path)), lock(this->path) {}
    QString path;
    QLockFile lock;
    bool locked = false;
};

FolderLock::FolderLock(const std::filesystem::path& path, int timeoutMs) : impl_(std::make_unique<Impl>(path)) {
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        impl_->locked = impl_->lock.tryLock(static_cast<int>(std::min<qint64>(100, deadline.remainingTime())));
        if (impl_->locked || impl_->lock.error() != QLockFile::LockFailedError || deadline.hasExpired()) return;
        if (Abandoned(impl_->path)) impl_->lock.removeStaleLockFile();
    }
}

FolderLock::~FolderLock() {
    if (impl_->locked) impl_->lock.unlock();
}

bool FolderLock::Locked() const { return impl_->locked; }

bool FolderLock::HeldElsewhere() const {
    return !impl_->locked && impl_->lock.error() == QLockFile::LockFailedError;
}

}  // namespace core::backup
