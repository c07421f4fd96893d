#pragma once

// The About window: product name, version, copyright and two links, put away again with OK.
// Closing only hides it, so the one window serves the whole run.

#include "ColorButton.h"
#include "Form.h"
#include "Image.h"
#include "Label.h"
#include "LinkLabel.h"
#include "Panel.h"

class TAboutBox : public TForm {
    Q_OBJECT
public:
    explicit TAboutBox(TComponent* Owner);

    TPanel* Panel1;
    TImage* ProgramIcon;
    TLabel* ProductName;
    TLabel* Version;
    TLabel* Copyright;
    TColorButton* VogColorButton3;
    TLinkLabel* VogLabel1;
    TLinkLabel* VogLabel2;

    void VogColorButton3Click(TObject* Sender);
};

extern TAboutBox* AboutBox;
