#include "THIMainForm.h"

#include "Look.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QWidget>

class MainFormWidget : public QWidget
{
public:
    MainFormWidget(THIMainForm *form, const QSize &outerSize) : m_form(form), m_outer(outerSize) {}

protected:
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        fitOuterSize();
    }

    void moveEvent(QMoveEvent *event) override
    {
        QWidget::moveEvent(event);
        // The frame's extent is known only once the window manager has framed us.
        if (!m_fitted)
            fitOuterSize();
    }

    void closeEvent(QCloseEvent *event) override
    {
        m_form->onClose();
        Delivery::setOn(false);
        event->accept();
    }

private:
    void fitOuterSize()
    {
        const QSize frame = frameGeometry().size() - geometry().size();
        if (frame.isEmpty() && QGuiApplication::platformName() == u"xcb")
            return;
        m_fitted = true;
        resize(m_outer - frame);
        move(0, 0);
    }

    THIMainForm *m_form;
    QSize m_outer;
    bool m_fitted = false;
};

THIMainForm::THIMainForm(const QString &caption, const QSize &outerSize, const QIcon &icon)
    : m_widget(new MainFormWidget(this, outerSize))
{
    m_widget->setWindowTitle(caption);
    m_widget->setWindowIcon(icon);
    m_widget->setFont(Look::font());
    // A guess at a classic frame until the real one is known.
    m_widget->resize(outerSize - QSize(8, 31));
    m_widget->move(0, 0);
}

THIMainForm::~THIMainForm()
{
    delete m_widget;
}

void THIMainForm::start()
{
    Delivery::setOn(true);
    onStart();
    m_widget->show();
}

QWidget *THIMainForm::widget() const
{
    return m_widget;
}
