/*
 * Declares the help option and a positional program name, and splits a command line into words by
 * the Windows quoting rules. It then parses those words into the stored values. Each parse builds
 * a fresh description holding the declared options plus the hidden program-name option, so the
 * first word fills that positional slot.
 */
#include "framework/CommandLineOptions.h"

#include <boost/program_options/parsers.hpp>

namespace po = boost::program_options;

namespace GAF
{
namespace
{
constexpr unsigned kLineLength = 80;
const char* const kExecutableName = "executable-name";
} // namespace

CommandLineOptions::CommandLineOptions() : description_("Allowed options", kLineLength)
{
    description_.add_options()("help,h", "produce a help message");
    positional_.add(kExecutableName, 1);
}

std::vector<std::string> CommandLineOptions::SplitWords(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    // A pair of quotes makes a word even when nothing is between them.
    bool wordStarted = false;
    size_t backslashes = 0;
    for (const char c : text)
    {
        if (c == '\\')
        {
            ++backslashes;
            continue;
        }
        if (c == '"')
        {
            // Example: three backslashes then a quote give one backslash and a literal quote; four
            // give two backslashes, and the quote toggles quoting.
            word.append(backslashes / 2, '\\');
            if (backslashes % 2)
                word += '"';
            else
                quoted = !quoted;
            backslashes = 0;
            wordStarted = true;
            continue;
        }
        // Backslashes not followed by a quote stay as written.
        word.append(backslashes, '\\');
        backslashes = 0;
        if ((c == ' ' || c == '\t') && !quoted)
        {
            // Blanks outside quotes end a word; a run of blanks adds no empty words unless a
            // quoted pair started one.
            if (wordStarted || !word.empty())
                words.push_back(word);
            word.clear();
            wordStarted = false;
            continue;
        }
        word += c;
    }
    word.append(backslashes, '\\');
    if (wordStarted || !word.empty())
        words.push_back(word);
    return words;
}

bool CommandLineOptions::ParseString(const std::string& text, std::string* error)
{
    try
    {
        po::options_description parsing(kLineLength);
        parsing.add(description_);
        parsing.add_options()(kExecutableName, po::value<std::string>());
        const po::parsed_options parsed =
            po::command_line_parser(SplitWords(text)).options(parsing).positional(positional_).run();
        // Validated on a scratch map first, so that a bad value stores nothing.
        po::variables_map scratch;
        po::store(parsed, scratch);
        // po::store keeps a value already in the map, so the first line parsed wins; notify then
        // runs the declared notifiers.
        po::store(parsed, variables_);
        po::notify(variables_);
        return true;
    }
    catch (const std::exception& failure)
    {
        // An undeclared option, a bad value or a second program name.
        if (error)
            *error = failure.what();
        return false;
    }
}
} // namespace GAF
