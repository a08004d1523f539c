// The program's mouse module: the driver calls it makes, the event handler and the shapes.
#pragma once

#include <cstdint>

// Set by the event handler on every selected press; cleared by the loops that consume it.
extern volatile uint8_t MouseEventFlag;
extern bool MouseGraphicsMode;
extern uint8_t ScreenColumns;
extern uint8_t ScreenRows;

using PointerShape = uint16_t[32];
extern const PointerShape ArrowShape;
extern const PointerShape HandShape;
extern const PointerShape CrossShape;

// Start-up: measures the text screen through the video BIOS (before MouseInit).
void MeasureTextScreen();
void MouseInit();
void MouseExit();
void MouseReset();
void MouseShow();
void MouseHide();
uint16_t MouseX();
uint16_t MouseY();
bool ButtonUp(uint8_t mask);
void MouseMoveTo(uint16_t x, uint16_t y);
void MouseWindow(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2);
void MouseSetShape(uint8_t hotX, uint8_t hotY, const PointerShape& shape);
void MouseSetHandler(uint16_t mask);
void MouseEnterGraphics();
void MouseEventHandler(uint16_t events, uint16_t buttons, uint16_t x, uint16_t y);
void MouseUseArrow();
void MouseUseHand();
void MouseUseCross();
