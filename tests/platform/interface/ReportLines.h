#ifndef RAYDRIFT_REPORT_LINES_H
#define RAYDRIFT_REPORT_LINES_H

#include <fstream>
#include <string>
#include <vector>

// Lines of the report channel's file and a pattern to match them with: one
// entry per field, "*" for any field, "~word" for a field whose words
// include that word, any other text for exactly that text.
typedef std::vector<std::string> ReportFields;


inline std::vector<std::string>
ReadReportLines(const std::string& path)
{
	std::vector<std::string> lines;
	std::ifstream file(path);
	std::string line;
	while (std::getline(file, line))
		lines.push_back(line);
	return lines;
}


inline ReportFields
SplitReportLine(const std::string& line)
{
	ReportFields fields;
	size_t start = 0;
	for (size_t tab; (tab = line.find('\t', start)) != std::string::npos;
		 start = tab + 1)
		fields.push_back(line.substr(start, tab - start));
	fields.push_back(line.substr(start));
	return fields;
}


inline bool
MatchesReportLine(const std::string& line, const ReportFields& pattern)
{
	ReportFields fields = SplitReportLine(line);
	if (fields.size() != pattern.size())
		return false;
	for (size_t i = 0; i < fields.size(); i++) {
		if (pattern[i] == "*")
			continue;
		if (pattern[i][0] == '~') {
			std::string words = " " + fields[i] + " ";
			if (words.find(" " + pattern[i].substr(1) + " ")
				== std::string::npos)
				return false;
		} else if (fields[i] != pattern[i])
			return false;
	}
	return true;
}

#endif
