// How a macro's name reads in a button description: a default name made in
// another language is turned into this language's words. The macro list itself
// always shows names as stored.
#pragma once

#include <string>
#include <string_view>

// `custom_word` is this language's word for a user macro (language text 351).
// A name beginning with another language's word for it gets `custom_word`
// instead; a name ending with another language's word for a copy gets this
// language's word after the text before that last word. Languages other than
// 1028, 1033, 1041, 1049 and 2052 leave the name as it is.
std::string AdjustMacroName(std::string_view name, int language, std::string_view custom_word);
