#ifndef _RADIO_SCENE_H
#define _RADIO_SCENE_H

#include <SupportDefs.h>

#include <array>
#include <map>
#include <queue>
#include <string>
#include <vector>

// The air around the simulated radio: access points beaconing, stations
// joining, exchanging data and leaving, a WDS link between two access points,
// an ad-hoc pair and now and then an odd frame. Frames are generated on the
// fly in air-time order; the same seed always gives the same frames at the
// same scene times. Frames carry no FCS.
class RadioScene {
public:
	struct Frame {
		bigtime_t fTime; // microseconds since the scene began
		std::vector<uint8> fData;
	};

	static constexpr bigtime_t kBeaconInterval = 102400;

	explicit RadioScene(uint32 seed);

	// The frame due next. The scene never ends.
	const Frame& Peek();
	void Pop();

private:
	typedef std::array<uint8, 6> Address;

	enum EventKind {
		kBeacon,
		kStation,
		kWds,
		kAdHoc,
		kOdd,
	};

	enum StationState {
		kScanning,
		kAuthenticating,
		kAssociating,
		kAssociated,
		kAway,
	};

	struct AccessPoint {
		Address fBssid;
		Address fGateway;
		std::string fSsid;
		uint8 fChannel;
		uint8 fSubnet;
		bigtime_t fTsfOffset;
		uint32 fBeacons;
	};

	struct Station {
		Address fAddress;
		uint32 fAccessPoint;
		StationState fState;
		uint16 fAid;
		uint8 fHost;
		bool fQos;
		bool fDozing;
		uint32 fRemaining;
	};

	struct Event {
		bigtime_t fTime;
		uint64 fOrder;
		EventKind fKind;
		uint32 fIndex;
	};

	struct Pending {
		Frame fFrame;
		uint64 fOrder;
	};

	struct LaterEvent {
		bool operator()(const Event& a, const Event& b) const;
	};

	struct LaterFrame {
		bool operator()(const Pending& a, const Pending& b) const;
	};

	uint64 Random();
	uint32 Between(uint32 low, uint32 high);
	Address MakeAddress(uint8 kind, uint32 index);

	void Schedule(bigtime_t time, EventKind kind, uint32 index);
	void Run(const Event& event);
	void Emit(bigtime_t time, std::vector<uint8>&& data);
	void StampSequence(std::vector<uint8>& frame);

	// The priorities of a QoS station's data.
	enum Priority {
		kBulk,
		kVoice,
	};

	void Beacon(bigtime_t time, uint32 index);
	void StationStep(bigtime_t time, uint32 index);
	// Each step of a station's life returns when the station acts next.
	bigtime_t Scan(bigtime_t time, Station& station);
	bigtime_t Authenticate(bigtime_t time, Station& station);
	bigtime_t Associate(bigtime_t time, Station& station, uint32 index);
	bigtime_t Converse(bigtime_t time, Station& station);
	bigtime_t Leave(bigtime_t time, Station& station);
	bigtime_t ComeBack(bigtime_t time, Station& station);
	// One exchange of an associated station, picked at random; it and each
	// kind of exchange return when the medium is free again.
	bigtime_t StationTraffic(bigtime_t time, Station& station);
	bigtime_t SendUp(bigtime_t time, const Station& station);
	bigtime_t ReserveMedium(bigtime_t time, const Station& station,
		size_t frameSize);
	bigtime_t SendDown(bigtime_t time, const Station& station);
	bigtime_t AskForGateway(bigtime_t time, const Station& station);
	bigtime_t ToggleDozing(bigtime_t time, Station& station);
	bigtime_t PollBuffered(bigtime_t time, const Station& station);
	bigtime_t Chat(bigtime_t time, const Station& station);
	std::vector<uint8> GatewayData(const Station& station, uint8 direction,
		Priority priority);
	void WdsStep(bigtime_t time);
	void AdHocStep(bigtime_t time);
	void OddStep(bigtime_t time);

	// Each returns the time at which the medium is free again.
	bigtime_t SendAcked(bigtime_t time, std::vector<uint8>&& frame);
	bigtime_t SendAck(bigtime_t time, const Address& receiver);

	std::vector<uint8> Header(uint8 frameControl, uint8 flags,
		const Address& a1, const Address& a2, const Address* a3);
	static uint16 Capability(const AccessPoint& ap);
	static void AddSsid(std::vector<uint8>& frame, const AccessPoint& ap);
	void AddNetworkElements(std::vector<uint8>& frame, const AccessPoint& ap,
		bigtime_t time, bool tim);
	void AddRates(std::vector<uint8>& frame, uint8 channel, bool extended);
	void AddExtendedRates(std::vector<uint8>& frame);
	void AddUdp(std::vector<uint8>& frame, uint8 subnet, uint8 sourceHost,
		uint8 destinationHost, uint16 sourcePort, uint16 destinationPort,
		size_t payload);
	void AddArp(std::vector<uint8>& frame, uint16 operation,
		const Address& sender, uint8 subnet, uint8 senderHost,
		const Address& target, uint8 targetHost);

	uint64 fState;
	uint64 fOrder;
	std::vector<AccessPoint> fAccessPoints;
	std::vector<Station> fStations;
	Address fWdsHosts[2];
	Address fAdHoc[2];
	Address fAdHocBssid;
	uint32 fOddCount;
	std::priority_queue<Event, std::vector<Event>, LaterEvent> fEvents;
	std::priority_queue<Pending, std::vector<Pending>, LaterFrame> fFrames;
	std::map<Address, uint16> fSequences;
	Frame fNext;
	bool fHasNext;
};

#endif
