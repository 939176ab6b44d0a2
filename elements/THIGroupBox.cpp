/*
 * Makes page boxes on one parent behave like a stack in which showing one hides the others, with a
 * dynamic property marking which boxes are pages.
 */
#include "THIGroupBox.h"

#include <QGroupBox>

static const char kPageProperty[] = "korvanePage";

THIGroupBox::THIGroupBox(QWidget *parent, const QRect &geometry, const QString &caption)
    : m_box(new QGroupBox(caption, parent))
{
    m_box->setProperty(kPageProperty, true);
    m_box->setGeometry(geometry);
    m_box->show();
}

THIGroupBox::~THIGroupBox()
{
    delete m_box;
}

void THIGroupBox::doBringToFront(const Value &)
{
    m_box->raise();
    m_box->show();
    if (QWidget *parent = m_box->parentWidget()) {
        for (QGroupBox *sibling : parent->findChildren<QGroupBox *>(Qt::FindDirectChildrenOnly)) {
            // Group boxes without the mark are ordinary content and stay visible.
            if (sibling != m_box && sibling->property(kPageProperty).toBool())
                sibling->hide();
        }
    }
}
