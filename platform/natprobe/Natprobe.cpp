// The STUN client, as a front over the simulated network.
#include <natprobe.h>

#include "cameras/Field.h"
#include "cameras/Network.h"

using namespace cameras;

namespace {
char g_publicAddress[STUN_ADDRESS_SIZE];
}

int Stun_Init()
{
    g_publicAddress[0] = '\0';
    return 1;
}

int Stun_Finit()
{
    return 1;
}

int Stun_GetNATType(const char* localIp, const char* firstIp, uint16_t firstPort, const char* secondIp,
                    uint16_t secondPort, int* natType)
{
    g_publicAddress[0] = '\0';
    Network& network = Network::Get();
    if (const int error =
            network.Requests()->Admit(Call::NatType, {{"localIp", localIp},
                                                      {"firstServer", Endpoint(firstIp, firstPort)},
                                                      {"secondServer", Endpoint(secondIp, secondPort)}}))
        return error;

    const Network::Servers servers = network.GetServers();
    *natType = servers.clientNatType;
    Fill(g_publicAddress, servers.clientAddress);
    return 0;
}

int Stun_GetNATIP(char* address)
{
    Fill({address, STUN_ADDRESS_SIZE}, g_publicAddress);
    return *address != '\0';
}
