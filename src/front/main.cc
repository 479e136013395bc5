// halvo: the service, its installer and its controller in one executable.
int main() { return 1; }
