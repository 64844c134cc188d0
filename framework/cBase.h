// Shared constants of the whole system and the byte helpers that the digests are built with.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// Holds the constants that the runtime and its objects share, plus small functions that take
// 32-bit words apart into bytes and put them together again. There is no per-object state here.
// cObject derives from this class, so wrappers and modules use names such as Signal_Click
// unqualified. Signals are told apart by comparing these strings by value, so a sender and its
// receivers must use the same text. The B functions read a byte by its place counted from the low
// end, and the W functions put a byte back in that place.
class cBase {
 public:
  // Timing and input settings of the runtime; controllers never read them.
  static constexpr std::uint32_t Delay_IdleSignal = 2000;
  static constexpr std::uint32_t Delay_HideCursor = 2000;
  static constexpr std::uint32_t Delay_HideSysExit = 3000;
  static constexpr std::uint32_t Delay_HideMessage = 750;
  static constexpr std::uint32_t Drag_Tolerance = 4;

  // Artwork symbol names.
  static inline const std::string UI_CursorArrow = "UI_CursorArrow";
  static inline const std::string UI_CursorHand = "UI_CursorHand";
  static inline const std::string UI_CursorDrag = "UI_CursorDrag";
  static inline const std::string UI_CursorHDrag = "UI_CursorHDrag";
  static inline const std::string UI_CursorText = "UI_CursorText";
  static inline const std::string UI_CursorPen = "UI_CursorPen";
  static inline const std::string UI_CursorEraser = "UI_CursorEraser";
  static inline const std::string UI_CursorHLight = "UI_CursorHLight";
  static inline const std::string UI_CursorRotate = "UI_CursorRotate";
  static inline const std::string UI_CursorVDrag = "UI_CursorVDrag";
  static inline const std::string UI_Exit = "UI_Exit";
  static inline const std::string UI_Message = "UI_Message";

  // Start modes of a module.
  static inline const std::string StartAs_Goto = "Goto";
  static inline const std::string StartAs_Gosub = "Gosub";
  static inline const std::string StartAs_Modal = "Modal";

  // Answers of the microphone check.
  static constexpr std::int32_t SetupMic_Success = 0;
  static constexpr std::int32_t SetupMic_ErrorNoMic = 1;
  static constexpr std::int32_t SetupMic_ErrorLocalStorage = 2;
  static constexpr std::int32_t SetupMic_ErrorMicAccess = 3;

  // Signal names: the shared vocabulary, not a closed set.
  static inline const std::string Signal_Added = "Added";
  static inline const std::string Signal_Removed = "Removed";
  static inline const std::string Signal_MouseOver = "MouseOver";
  static inline const std::string Signal_MouseOut = "MouseOut";
  static inline const std::string Signal_MouseDown = "MouseDown";
  static inline const std::string Signal_MouseUp = "MouseUp";
  // cDisplayObject sets the cursor on this signal only when it is itself the target, then hands
  // the signal on to its ancestors.
  static inline const std::string Signal_MouseMove = "MouseMove";
  static inline const std::string Signal_Click = "Click";
  static inline const std::string Signal_FocusIn = "FocusIn";
  static inline const std::string Signal_FocusOut = "FocusOut";
  static inline const std::string Signal_KeyDown = "KeyDown";
  static inline const std::string Signal_KeyUp = "KeyUp";
  static inline const std::string Signal_Change = "Change";
  static inline const std::string Signal_Scroll = "Scroll";
  // Sent by cDisplayObject::fInvalidate and answered by the same object, which does not hand it on
  // to its parent.
  static inline const std::string Signal_Render = "Render";
  static inline const std::string Signal_Resize = "Resize";
  // cModule ends the travel of this signal and of End, so they do not reach the wrappers above a
  // module.
  static inline const std::string Signal_Start = "Start";
  static inline const std::string Signal_End = "End";
  static inline const std::string Signal_Suspend = "Suspend";
  static inline const std::string Signal_Resume = "Resume";
  static inline const std::string Signal_Ready = "Ready";
  static inline const std::string Signal_SetupMic = "SetupMic";
  static inline const std::string Signal_Ignore = "Ignore";
  static inline const std::string Signal_Idle = "Idle";
  static inline const std::string Signal_Done = "Done";
  static inline const std::string Signal_Delay = "Delay";
  static inline const std::string Signal_Once = "Once";
  static inline const std::string Signal_Loop = "Loop";
  static inline const std::string Signal_Drag = "Drag";
  static inline const std::string Signal_Drop = "Drop";
  static inline const std::string Signal_Load = "Load";
  static inline const std::string Signal_Progress = "Progress";

  // Entry i is i as two lower-case hexadecimal digits.
  static const std::array<std::string, 256> Hex;

  // Byte 0 is the lowest. For x = 0x12345678, B0 gives 0x78, B1 gives 0x56, B2 gives 0x34 and B3
  // gives 0x12.
  static constexpr std::uint32_t B0(std::uint32_t x) { return x & 0xFFu; }
  static constexpr std::uint32_t B1(std::uint32_t x) { return (x >> 8) & 0xFFu; }
  static constexpr std::uint32_t B2(std::uint32_t x) { return (x >> 16) & 0xFFu; }
  static constexpr std::uint32_t B3(std::uint32_t x) { return (x >> 24) & 0xFFu; }
  // The W functions reverse the B functions: W0(B0(x)) | W1(B1(x)) | W2(B2(x)) | W3(B3(x)) equals
  // x.
  static constexpr std::uint32_t W0(std::uint32_t x) { return x & 0xFFu; }
  // The mask drops whatever lies above the low byte of x, so W1(0x156) is 0x5600 and cannot spill
  // into the next byte when the parts are joined with OR.
  static constexpr std::uint32_t W1(std::uint32_t x) { return (x << 8) & 0xFF00u; }
  static constexpr std::uint32_t W2(std::uint32_t x) { return (x << 16) & 0xFF0000u; }
  // The shift is done on an unsigned type, so bits pushed out at the top are simply lost, and a
  // byte of 0x80 or more does not turn into a negative number.
  static constexpr std::uint32_t W3(std::uint32_t x) { return (x << 24) & 0xFF000000u; }
};
