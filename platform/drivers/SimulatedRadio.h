#ifndef _SIMULATED_RADIO_H
#define _SIMULATED_RADIO_H

#include <DeviceDriver.h>

// rt25xx, the simulated radio: entries "0" and "1" are two independent
// scenes. Every open is a reader of its own that starts at the beginning of
// the scene and receives each frame when it is due in real time, scaled by
// speed (1 is real time; tests slow it down or speed it up). A read with a
// buffer smaller than the frame gets the frame truncated to the buffer, as a
// capture with a short snap length would. Request 10007 gives the frame's
// scene time: the moment of the open plus the frame's offset in the scene.
class SimulatedRadio : public DeviceDriver {
public:
	explicit SimulatedRadio(double speed = 1.0);
	~SimulatedRadio() override;

	const char* Name() const override;
	std::vector<std::string> PublishDevices() override;
	status_t Open(const char* device,
		std::unique_ptr<DeviceHandle>* handle) override;

	// The seed of the scene behind an entry, for tests of the scene itself.
	static uint32 SeedOf(int entry);

private:
	double fSpeed;
};

#endif
