#pragma once
// The settings page's painter: the five coloured tabs and the bodies of the four tabs after the
// general one, drawn from paint/settings_page.h. Every clickable element registers its click
// target while it is drawn. UI thread only.
#include <windows.h>

void drawSettingsPage(HDC hdc, int x, int y, int w, int h);
void drawSmartSettings(HDC hdc, int x, int y, int w, int h);
void drawHistory(HDC hdc, int x, int y, int w, int h);
void drawWindowsSettings(HDC hdc, int x, int y, int w, int h);
void drawUpdateSettings(HDC hdc, int x, int y, int w, int h);
