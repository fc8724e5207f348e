// The application's two icons, from the resource every executable carries.
#pragma once

#include <QIcon>

QIcon AppIcon();       // icon 128: two copies of a document, the front one checked
QIcon QuestionIcon();  // icon 134: a yellow question mark, the image of the About button
