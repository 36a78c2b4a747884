#include "core/files/gb18030.h"

#include <QStringDecoder>

#include "core/files/platform.h"

namespace core::files {

std::optional<std::string> DecodeGb18030(std::string_view bytes) {
    // Qt 6 knows GB18030 by name only through ICU; a decoder per call keeps no state between lines.
    QStringDecoder decoder("GB18030", QStringConverter::Flag::Stateless);
    if (!decoder.isValid()) return SystemDecodeGb18030(bytes);  // a Qt built without ICU
    const QString text = decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (decoder.hasError()) return std::nullopt;
    return text.toStdString();
}

bool DecodesFourByteGb18030() {
    return QStringDecoder("GB18030").isValid() || SystemHasFourByteGb18030();
}

}  // namespace core::files
