/*
 * Defines the shared ocrBusy flag, which starts false.
 */
#include "paint/ocr_slot.h"

bool ocrBusy = false;
