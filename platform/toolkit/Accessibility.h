#pragma once

// Screen reader access through Qt's accessibility framework: the toolkit's own controls described as
// what they are, named by their captions. Colour buttons are push buttons that can be pressed, the
// track bar a slider with its range and value, labels static text, link labels links that can be
// followed, forms windows.

class QWidget;

void InstallAccessibility(); // once per process, before the first form; later calls do nothing

// What a control tells an assistive technology that is listening when its caption or value changes.
void AnnounceNameChange(QWidget& Control);
void AnnounceValueChange(QWidget& Control, int Value);
