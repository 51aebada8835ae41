#pragma once

#include <QImage>

#include "Bitmap.h"
#include "Controls.h"
#include "Image.h"

class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QWidget;

// The Qt widgets behind the core's controls, for the program body, the
// exporter and the tests. The lesson itself never needs them.

QWidget* QtWidget(const TControl& Control);
QPushButton* QtButton(const TButton& Button);
QGroupBox* QtGroup(const TRadioGroup& Group);
// The radio button of item Index, or none.
QRadioButton* QtRadioItem(const TRadioGroup& Group, int Index);
QCheckBox* QtCheckBox(const TCheckBox& Box);

// A read-only QImage over the bitmap's own memory, no copy: valid while the
// bitmap lives, and it changes as the bitmap is drawn on. Its copies by
// assignment share that memory too: to keep a picture, take .copy().
QImage WrapBitmap(const TBitmap& Bitmap);

// The image control's picture as a QImage over its bitmap (WrapBitmap); a
// null QImage before the picture exists. Valid while the control lives.
const QImage& QtPicture(const TImage& Image);
