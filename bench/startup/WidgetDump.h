#pragma once

#include <QList>
#include <QRect>
#include <QString>

class QWidget;

// A window's widget tree, flat, parents before children, in the order Qt
// keeps them (creation order, raised ones last): enough to rebuild the same
// kinds of widgets at the same places with the same texts.
struct DumpedWidget {
    int parent = -1;   // index into the dump; -1 for the window
    QString qtClass;   // nearest Qt class: "QLineEdit", "QWidget", ...
    QRect geometry;
    bool hidden = false;
    QString text;      // caption, text or title; a tab widget's tabs joined by '\n'
};

namespace WidgetDump {

QList<DumpedWidget> capture(const QWidget *window);
bool write(const QList<DumpedWidget> &dump, const QString &path);
QList<DumpedWidget> read(const QString &path);

} // namespace WidgetDump
