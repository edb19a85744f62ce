#pragma once

#include <QLabel>

// A label that works like a link: underlined, in the link colour, with the hand cursor; a click with the
// left button emits clicked().
class TLinkLabel : public QLabel
{
    Q_OBJECT
public:
    TLinkLabel(const QString& text, QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};
