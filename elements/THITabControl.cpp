/*
 * Builds a tab strip with empty pages and reports later selection changes by index.
 */
#include "THITabControl.h"

#include <QTabWidget>

THITabControl::THITabControl(QWidget *parent, const QRect &geometry, const QStringList &tabs)
    : m_tabs(new QTabWidget(parent))
{
    for (const QString &caption : tabs)
        m_tabs->addTab(new QWidget, caption);
    m_tabs->setCurrentIndex(0);
    m_tabs->setGeometry(geometry);
    m_tabs->show();
    // Connected last, as adding the first tab already emits currentChanged.
    QObject::connect(m_tabs, &QTabWidget::currentChanged, m_tabs, [this](int index) {
        onChange(index);
    });
}

THITabControl::~THITabControl()
{
    delete m_tabs;
}
