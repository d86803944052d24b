/* A library that passes for each of the three clients that have a start function, and refuses to start. */
#define EXPORTED __attribute__((visibility("default")))

EXPORTED int Corva_InitLib(void)
{
    return 1;
}

EXPORTED int Stun_Init(void)
{
    return 0;
}

EXPORTED int VOCRACLN_InitLib(void)
{
    return 1;
}
