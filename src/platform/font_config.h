// The system's font configuration, read ahead on a thread of its own: the
// first text the window lays out would otherwise wait several milliseconds
// for it on the UI thread; and the language whose letter forms it prefers.
#pragma once

#include <string_view>
#include <thread>

// Chinese, Japanese and Korean write many of the same characters in letter
// forms of their own, and the window's typeface has none of them: the
// system's fallback font draws them in the forms of `language` (a fontconfig
// language such as "zh-tw" or "ja") rather than the desktop's. Empty leaves
// the desktop's choice. Takes effect only before the configuration is read.
void PreferFontLanguage(std::string_view language);

class FontConfigReadAhead {
public:
    FontConfigReadAhead();
    // Waits for the reading, as Wait does.
    ~FontConfigReadAhead();
    FontConfigReadAhead(const FontConfigReadAhead&) = delete;
    FontConfigReadAhead& operator=(const FontConfigReadAhead&) = delete;

    // Returns once the configuration is read; at once when it already is.
    void Wait();

private:
    std::thread reader_;
};
