#include "pictures.h"

#include <QPixmap>

// Q_INIT_RESOURCE must be used outside any namespace.
static void InitKorvaneResource() { Q_INIT_RESOURCE(korvane); }

namespace korvane::pictures {

QString Path(const char* name) { return QString::fromLatin1(kPrefix) + QString::fromLatin1(name); }

QCursor HandCursor() { return QCursor(QPixmap(Path("HAND")), kHandHotX, kHandHotY); }

void Init() { InitKorvaneResource(); }

}  // namespace korvane::pictures
