// A program that does nothing: the version tests read its file.
int main() {
    return 0;
}
