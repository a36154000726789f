#ifndef RAYDRIFT_IMPORT_REPORT_H
#define RAYDRIFT_IMPORT_REPORT_H

#include <string>

class CaptureImporter;

// What an import that succeeded tells the user: that the file ends early,
// and which frames the window could not take. "" when all is well.
class ImportReport {
public:
	static std::string Text(const CaptureImporter& importer);
};

#endif
