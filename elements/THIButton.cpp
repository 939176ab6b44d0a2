#include "THIButton.h"

#include <QPalette>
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
    QPalette palette = m_button->palette();
    palette.setColor(QPalette::Button, color);
    m_button->setPalette(palette);
}

void THIButton::setAccessibleName(const QString &name)
{
    m_button->setAccessibleName(name);
}
