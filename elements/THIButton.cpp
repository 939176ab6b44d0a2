#include "THIButton.h"

#include <QColor>
#include <QPushButton>

THIButton::THIButton(QWidget *parent, const QRect &geometry, const QString &caption, Value data)
    : m_button(new QPushButton(caption, parent)), m_data(std::move(data))
{
    m_button->setAutoDefault(false);
    m_button->setDefault(false);
    m_button->setGeometry(geometry);
    m_button->show();
    QObject::connect(m_button, &QPushButton::clicked, m_button, [this] { onClick(m_data); });
}

THIButton::~THIButton()
{
    delete m_button;
}

void THIButton::setColor(const QColor &color)
{
    // Styles shade the palette's button colour (Fusion lightens it, others
    // ignore it); a style sheet paints the face in exactly this colour.
    m_button->setStyleSheet(QStringLiteral(
        "QPushButton { background-color: %1; border: 1px solid %2; border-radius: 2px; }"
        "QPushButton:pressed { background-color: %3; }"
        "QPushButton:focus { border-color: palette(highlight); }")
        .arg(color.name(), color.darker(200).name(), color.darker(125).name()));
}

void THIButton::setAccessibleName(const QString &name)
{
    m_button->setAccessibleName(name);
}
