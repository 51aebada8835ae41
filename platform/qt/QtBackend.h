#pragma once

#include <QImage>

#include "Bitmap.h"
#include "Controls.h"
#include "Image.h"

class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QSlider;
class QWidget;

// The Qt 6 backend: every control a Qt widget. The desktop program's main
// hands it to the core (TBackendInUse), with the application object made.
class TQtBackend : public TBackendFactory {
public:
    std::unique_ptr<TFormBackend> MakeForm(TForm& Form) override;
    std::unique_ptr<TControlBackend> MakePanel(TPanel& Panel) override;
    std::unique_ptr<TControlBackend> MakeButton(TButton& Button) override;
    std::unique_ptr<TRadioGroupBackend> MakeRadioGroup(TRadioGroup& Group) override;
    std::unique_ptr<TCheckBoxBackend> MakeCheckBox(TCheckBox& Box) override;
    std::unique_ptr<TTrackBarBackend> MakeTrackBar(TTrackBar& Bar) override;
    std::unique_ptr<TImageBackend> MakeImage(TImage& Image) override;
};

// The Qt widgets behind the core's controls, for the program body, the
// exporter and the tests. The lesson itself never needs them.

QWidget* QtWidget(const TControl& Control);
QPushButton* QtButton(const TButton& Button);
QGroupBox* QtGroup(const TRadioGroup& Group);
// The radio button of item Index, or none.
QRadioButton* QtRadioItem(const TRadioGroup& Group, int Index);
QCheckBox* QtCheckBox(const TCheckBox& Box);
QSlider* QtSlider(const TTrackBar& Bar);

// A read-only QImage over the bitmap's own memory, no copy: valid while the
// bitmap lives, and it changes as the bitmap is drawn on. Its copies by
// assignment share that memory too: to keep a picture, take .copy().
QImage WrapBitmap(const TBitmap& Bitmap);

// The image control's picture as a QImage over its bitmap (WrapBitmap); a
// null QImage before the picture exists. Valid while the control lives.
const QImage& QtPicture(const TImage& Image);
