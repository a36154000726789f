// An add-on that loads but exports no factory.
extern "C" int
raydrift_unrelated_export()
{
	return 1;
}
