/*
 * Fills just the exposed rectangle with one colour; since the opaque attribute stops Qt from
 * erasing first, that fill must cover all of it.
 */
#include "script/ui/statement_space.h"

#include <QPaintEvent>
#include <QPainter>

#include "toolkit/workspace_colour.h"

namespace korvane {

StatementSpace::StatementSpace(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("StatementSpace"));
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
}

void StatementSpace::paintEvent(QPaintEvent* event) {
  QPainter(this).fillRect(event->rect(), QColor(kWorkspaceColour));
}

}  // namespace korvane
