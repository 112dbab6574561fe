#pragma once

#include <QWidget>

namespace VARO {

// Hosts the native controls behind the drawing view; black where none is.
class VAROMacNativeControlsView : public QWidget
{
    Q_OBJECT

public:
    explicit VAROMacNativeControlsView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace VARO
