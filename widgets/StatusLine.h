#pragma once

#include <QLabel>

// A line of text that says what the window waits for or what went wrong,
// and is clicked to see more.
class StatusLine : public QLabel
{
    Q_OBJECT
public:
    explicit StatusLine(QWidget *parent = nullptr);

    // Shows `text`, cut to the line's width; the whole of it is the tool tip.
    void say(const QString &text);
    void clear();
    QString said() const { return m_said; }

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fit();
    QString m_said;
};
