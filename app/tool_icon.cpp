#include "app/tool_icon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <map>

namespace app {
namespace {

// Square images of fixed sizes, each file read the first time a pixmap needs it. Every mode
// and state shows the same image: the icon stands for the window and the program only.
class SizedImagesEngine final : public QIconEngine {
public:
    explicit SizedImagesEngine(std::map<int, QString> files) : files_(std::move(files)) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
        if (files_.empty() || size.isEmpty()) return {};
        const QPixmap& image = ImageFor(size);
        if (image.width() <= size.width() && image.height() <= size.height()) return image;
        return image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        const QPixmap shown = pixmap(rect.size(), mode, state);
        const QRect place(rect.topLeft() + QPoint((rect.width() - shown.width()) / 2, (rect.height() - shown.height()) / 2),
                          shown.size());
        painter->drawPixmap(place, shown);
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        if (files_.empty() || size.isEmpty()) return {};
        const int side = SideFor(size);
        return QSize(side, side).boundedTo(size);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (const auto& file : files_) sizes.append(QSize(file.first, file.first));
        return sizes;
    }

    QIconEngine* clone() const override { return new SizedImagesEngine(files_); }
    QString key() const override { return QStringLiteral("SizedImagesEngine"); }

private:
    // The smallest image at least as large as asked for, else the largest.
    int SideFor(const QSize& size) const {
        const auto fits = files_.lower_bound(std::max(size.width(), size.height()));
        return fits != files_.end() ? fits->first : files_.rbegin()->first;
    }

    const QPixmap& ImageFor(const QSize& size) {
        const int side = SideFor(size);
        QPixmap& image = decoded_[side];
        if (image.isNull()) image.load(files_.at(side), "PNG");
        return image;
    }

    std::map<int, QString> files_;
    std::map<int, QPixmap> decoded_;
};

}  // namespace

QIcon ToolIcon() {
    // QX_ICON_SIZES: the sizes that app/CMakeLists.txt puts into the resources.
    std::map<int, QString> files;
    for (const int size : {QX_ICON_SIZES}) files.emplace(size, QStringLiteral(":/icons/qx7-stash-tool-%1.png").arg(size));
    return QIcon(new SizedImagesEngine(std::move(files)));
}

}  // namespace app
