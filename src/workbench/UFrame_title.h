#pragma once
// The title bar at the top of a window: a 26-pixel themed band with its caption.
#include <QFrame>

class QLabel;

/// A 26-pixel bar painted as a themed header with its caption (bold, large) on it.
class TFrame_title : public QFrame {
    Q_OBJECT
public:
    explicit TFrame_title(const QString& caption, QWidget* parent = nullptr);

    void SetCaption(const QString& caption);
    QString Caption() const;

    /// The caption label: holds the text, font and place that the bar paints (the label
    /// does not paint itself).
    QLabel* LCaption = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};
