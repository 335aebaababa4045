// The emoji a button can carry: the mouse reports the index, and the program
// types the emoji's bracketed text code into the focused application.
#pragma once

#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/text_output.h"

constexpr int kEmojiCount = 109;

// Text code of emoji `index` 1..109 ("[微笑]" for 1); empty outside that range.
std::string EmojiCode(int index);

// Language key of what emoji `index` means ("Smile" for 1); 0 outside 1..109.
int EmojiMeaningKey(int index);

// Types the text unit by unit with a 10 ms pause after each, carriage returns
// left out, between the output's BeginText and EndText. `clock` paces the
// typing.
void TypeText(std::string_view text, TextOutput& output, Clock& clock = SystemClock());

// Types the code of emoji `index`; an index without a code types nothing.
void TypeEmoji(int index, TextOutput& output, Clock& clock = SystemClock());
