// The process's own memory figures from /proc/self/status (Linux), for the probes.
#pragma once

#include <QByteArray>
#include <QFile>

namespace bench_support {

// The figure of a line of /proc/self/status in KiB: "VmRSS:" (resident now) or "VmHWM:" (the
// most resident so far); -1 when it cannot be read.
inline long StatusKib(const QByteArray& field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) return line.mid(field.size()).trimmed().split(' ').front().toLong();
    }
    return -1;
}

}  // namespace bench_support
