#pragma once
// The five game commands behind the command keys and the footer buttons.

class Map;

class Manage_game {
public:
    void start();
    void save();
    void load();
    void input_shuffle_num(Map& map);
    void help();
};
