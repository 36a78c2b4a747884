/*
 * Digests the caller's bytes through Qt in one call, over a QByteArray that only views them, so
 * nothing is copied first.
 */
#include "core/backup/sha1.h"

#include <QCryptographicHash>

namespace core::backup {

std::string Sha1Hex(std::span<const std::uint8_t> bytes) {
    const QByteArray view = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<qsizetype>(bytes.size()));
    return QCryptographicHash::hash(view, QCryptographicHash::Sha1).toHex().toStdString();
}

}  // namespace core::backup
