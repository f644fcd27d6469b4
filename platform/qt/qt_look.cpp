// The Qt back-end's look: the application's style and its icons, made without Qt's image plugins.
#include "platform/qt/qt_look.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMenuBar>
#include <QProxyStyle>
#include <QScreen>
#include <QStyle>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "toolkit/png_decoding.h"
#include "toolkit/toolkit_look.h"

namespace {

// The application's own style, but for the one icon nobody sees. The menu bar makes an icon
// for the button that would show the titles that do not fit, and the game's always fit; the
// style would look it up in the desktop's icon theme, which first scans and loads every one of
// Qt's image format plugins. So that button gets no icon, and the lookup waits until an icon
// is really needed (the seed field's context menu, say).
class GameStyle : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option,
                       const QWidget* widget) const override {
        if (icon == SP_ToolBarHorizontalExtensionButton && qobject_cast<const QMenuBar*>(widget))
            return QIcon();
        return QProxyStyle::standardIcon(icon, option, widget);
    }
};

// Pixmaps may exist only while the application does, so these are made with it.
QIcon* appIcon = nullptr;
QPixmap* aboutIcon = nullptr;  // 32 x 32 on screen, in the screen's own pixels

// The icons are decoded by the PNG decoder the tile sheet goes through rather than by Qt, which
// would first look through its image format plugins; they come out as Qt's reader gives them.
QPixmap DecodeIcon(const unsigned char* png, std::size_t size) {
    std::vector<std::uint8_t> alpha;  // the icon's corners are see-through
    const std::optional<Image> icon = DecodePng(png, size, &alpha);
    if (!icon) return QPixmap();
    QImage picture(icon->width, icon->height, QImage::Format_ARGB32);
    const std::uint8_t* from = icon->pixels.data();
    const std::uint8_t* opacity = alpha.data();
    for (int row = 0; row < icon->height; ++row) {
        QRgb* to = reinterpret_cast<QRgb*>(picture.scanLine(row));
        for (int column = 0; column < icon->width; ++column, from += 3)
            to[column] = qRgba(from[0], from[1], from[2], *opacity++);
    }
    return QPixmap::fromImage(std::move(picture));
}

}  // namespace

// The application icon in the sizes the screen needs: 16 and 32 pixels, and where the screen
// has 1.5 or 2 device pixels to a pixel, the 48- or 64-pixel drawing for the 32-pixel places (the
// About box, the window) rather than the 32-pixel one blown up and blurred. The larger ones are
// decoded only for such a screen.
void MakeIcons() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal scale = screen ? screen->devicePixelRatio() : 1.0;
    appIcon = new QIcon;
    const QPixmap icon32 = DecodeIcon(Icon32Png, Icon32PngSize);
    for (const QPixmap& icon : {DecodeIcon(Icon16Png, Icon16PngSize), icon32})
        if (!icon.isNull()) appIcon->addPixmap(icon);
    QPixmap large;
    if (scale >= 2)
        large = DecodeIcon(Icon64Png, Icon64PngSize);
    else if (scale >= 1.5)
        large = DecodeIcon(Icon48Png, Icon48PngSize);
    if (!large.isNull()) {
        appIcon->addPixmap(large);
        large.setDevicePixelRatio(large.width() / 32.0);
        aboutIcon = new QPixmap(large);
    } else {
        aboutIcon = new QPixmap(icon32);
    }
    QApplication::setWindowIcon(*appIcon);
}

void UseGameStyle() {
    QApplication::setStyle(new GameStyle(QApplication::style()->name()));
}

const QIcon& AppIcon() {
    return *appIcon;
}

const QPixmap& AboutIcon() {
    return *aboutIcon;
}

void DropIcons() {
    delete appIcon;
    appIcon = nullptr;
    delete aboutIcon;
    aboutIcon = nullptr;
}
