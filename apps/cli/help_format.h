#pragma once

#include <CLI/CLI.hpp>
#include <memory>
#include <string>

namespace cli {

// The widest line of any --help.
inline constexpr std::size_t kHelpWidth = 100;

// --help as every tool shows it: the description, a usage line, the arguments and the options
// each with its placeholder ("--csv FILE") and its description wrapped to kHelpWidth columns
// under one another, then the footer wrapped the same way. An option's relations to others
// (needs, excludes) are said in its description, not added to the option's line; line breaks
// written into a text are kept.
class HelpFormatter : public CLI::Formatter {
public:
    std::string make_help(const CLI::App* app, std::string name,
                          CLI::AppFormatMode mode) const override;
};

// Gives `app` that formatter.
void useHelpStyle(CLI::App& app);

// `text` wrapped to `width` columns, each line after the first indented by `indent` blanks;
// line breaks in `text` kept, a line's own leading blanks kept too.
std::string wrapText(const std::string& text, std::size_t indent, std::size_t width);

}  // namespace cli
