#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

#include <memory>

// A window's widget tree, flat, parents before children, in the order Qt
// keeps them (creation order, raised ones last): enough to rebuild the same
// kinds of widgets at the same places with the same texts and names.
struct DumpedWidget {
    int parent = -1; // index into the dump; -1 for the window
    QString qtClass; // nearest Qt class: "QLineEdit", "QWidget", ...
    QRect geometry;
    bool hidden = false;
    QString text; // caption, text or title; a tab widget's tabs joined by '\n'
    QString name; // what assistive technology reads, where set
};

namespace WidgetDump {

// `widgets`, when given, receives the captured widgets in dump order.
QList<DumpedWidget> capture(const QWidget *window, QList<const QWidget *> *widgets = nullptr);
// Plain Qt widgets of the dumped classes, places and texts, nothing else;
// `widgets` receives them in dump order. The window is not shown yet.
std::unique_ptr<QWidget> rebuild(const QList<DumpedWidget> &dump, QList<QWidget *> *widgets = nullptr);
bool write(const QList<DumpedWidget> &dump, const QString &path);
QList<DumpedWidget> read(const QString &path);

} // namespace WidgetDump
