#pragma once
// The general settings tab's painter and the reset dialog, drawn from paint/general.h; the hot
// rectangles are stored on every paint. UI thread only.
#include <windows.h>

#include <string_view>

#include "paint/kit/colors.h"

// The tab body with its scroll: the page clipped to the body, then the wheel hint.
void drawRestoredGeneral(HDC hdc, int x, int y, int w, int h);
// The page itself, laid out in the rectangle (its hot rectangles are cut to that rectangle).
void drawLegacySettingsPage(HDC hdc, int x, int y, int w, int h);
void drawSettingsChoice(HDC hdc, int x, int y, int w, int h, std::string_view label, bool selected, bool hovered,
                        Color accent);
void drawSettingCardAccent(HDC hdc, int x, int y, int w, int h, bool hovered, bool on, std::string_view title,
                           std::string_view subtitle, Color accent);
// The dialog over the page rectangle (drawn last by the frame while resetModalOpen is set).
void drawSettingsResetModal(HDC hdc, int x, int y, int w, int h);
