// The dialog's number boxes: which setting each holds, what each takes as it is typed, and what
// its text gives.
#pragma once

#include <windows.h>

#include <string>

#include "host/dialog/dialog_state.h"

struct BoxOfControl {
    int id;
    const NumberBox* box;
    int DialogState::*setting;
};

// The box with control id `id`, or null for another control.
const BoxOfControl* NumberBoxOf(int id);

// Makes every number box refuse a character it cannot hold as it is typed: the box sends its
// parent kRefusedCharacterMessage (wParam: the box's id) instead of taking it.
void FilterNumberTyping(HWND dialog);
constexpr UINT kRefusedCharacterMessage = WM_APP + 3;

// Reads the number box `id` into `setting`; a box that holds no number in its range leaves the
// setting as it was, and the first such box says why in `note`.
void ReadBox(HWND dialog, int id, int* setting, std::wstring* note);

// The box's text for the value `state` holds, as the dialog writes it.
std::wstring ValueInUseText(const BoxOfControl& entry, const DialogState& state);
