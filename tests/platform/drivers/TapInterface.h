#ifndef RAYDRIFT_TAP_INTERFACE_H
#define RAYDRIFT_TAP_INTERFACE_H

#include <SupportDefs.h>

#include <string>
#include <vector>

// A TAP interface that stands in for a monitor-mode interface: its link type
// is set while it is still down, then it is brought up. Frames written to it
// arrive on the interface as received. It disappears with the object.
class TapInterface {
public:
	TapInterface(int linkType);
	~TapInterface();

	// False with a reason when the interface could not be made or read,
	// typically for want of CAP_NET_ADMIN or CAP_NET_RAW.
	bool IsReady() const;
	const std::string& Failure() const;
	const std::string& Name() const;

	bool Write(const std::vector<uint8>& frame);
	bool SetUp(bool up);

private:
	bool Fail(const char* step);

	int fDescriptor;
	std::string fName;
	std::string fFailure;
};

#endif
