/*
 * Renders SVG resources into icons at several sizes, and the named functions each choose one
 * resource path.
 */
#include "app/window/Icons.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

// The resources live in a static library: nothing would pull their object file
// into the program without this reference.
static void InitResources() {
    Q_INIT_RESOURCE(tallovar);
}

namespace tallovar {

QIcon SvgIcon(const QString& resource) {
    // A function-local static, so InitResources runs only once, on the first call, even when
    // several threads call it.
    static const bool initialised = (InitResources(), true);
    (void)initialised;
    QSvgRenderer renderer(resource);
    QIcon icon;
    // A missing or broken resource gives an empty icon.
    if (!renderer.isValid()) return icon;
    for (const int size : {16, 24, 32, 48}) {
        QPixmap pixmap(size, size);
        // Cleared to transparent so the parts the SVG leaves undrawn show no stray pixels.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        // The whole SVG is scaled to fill the pixmap at each size.
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QIcon PasteIcon() {
    return SvgIcon(QStringLiteral(":/icons/paste.svg"));
}

QIcon CopyIcon() {
    return SvgIcon(QStringLiteral(":/icons/copy.svg"));
}

QIcon CollateIcon() {
    return SvgIcon(QStringLiteral(":/icons/collate.svg"));
}

QIcon ClearIcon() {
    return SvgIcon(QStringLiteral(":/icons/clear.svg"));
}

QIcon ImportPositionsIcon() {
    return SvgIcon(QStringLiteral(":/icons/import-pos.svg"));
}

QIcon ApplicationIcon() {
    return SvgIcon(QStringLiteral(":/icons/tallovar.svg"));
}

}  // namespace tallovar
